// Replaces the text area's selection with `text` through the browser's own editing, so that the
// change joins the undo stack and raises the input event the form listens to; where that editing
// is missing, the text is set directly. The cursor ends after the new text.
export function insertAtSelection(field: HTMLTextAreaElement, text: string): void {
  field.focus();
  const inserted = typeof document.execCommand === 'function' && document.execCommand('insertText', false, text);
  if (!inserted) {
    field.setRangeText(text, field.selectionStart, field.selectionEnd, 'end');
    field.dispatchEvent(new Event('input', { bubbles: true }));
  }
}
