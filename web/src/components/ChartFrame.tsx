import type { ComponentChildren } from 'preact';
import { useId } from 'preact/hooks';

interface Props {
  title: string;
  // A line below the chart for the figures of the day or month under the pointer or the
  // keyboard's cursor; a polite live region, so that a screen reader hears each step.
  detail?: string;
  children: ComponentChildren;
}

// The figure around each dashboard chart: its heading, the chart, and its line of detail.
export function ChartFrame({ title, detail, children }: Props) {
  const heading = useId();
  return (
    <section aria-labelledby={heading} style={chartBlock}>
      <h2 id={heading} style={{ fontSize: '15px', fontWeight: 600, marginBottom: '12px' }}>
        {title}
      </h2>
      {children}
      {detail !== undefined && (
        <p aria-live="polite" style={{ fontSize: '12px', color: 'var(--text-secondary)', marginTop: '8px', minHeight: '18px' }}>
          {detail}
        </p>
      )}
    </section>
  );
}

// The dashboard's card: the same box the mood figures sit in.
export const chartBlock = {
  padding: '16px',
  borderRadius: '12px',
  background: 'var(--bg-secondary)',
  border: '1px solid var(--border)',
  marginTop: '16px',
};

// A day as the charts name it: "2026年12月16日".
export const dayName = (date: string) =>
  `${Number(date.slice(0, 4))}年${Number(date.slice(5, 7))}月${Number(date.slice(8, 10))}日`;
