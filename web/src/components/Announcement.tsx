// A polite live region that only screen readers hear: confirmations that the page otherwise
// shows by changing a button's text, which is not announced by itself. The region is always
// present, so that the text put into it is read out.
export function Announcement({ text }: { text: string }) {
  return (
    <span role="status" class="visually-hidden">
      {text}
    </span>
  );
}
