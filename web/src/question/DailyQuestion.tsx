import { mutedLine } from '../styles';

// A quiet line under the empty title: the day's question, and the button that makes it the title.
export function DailyQuestion({ question, onUse }: { question: string; onUse: () => void }) {
  return (
    <div data-testid="daily-question" style={{ display: 'flex', alignItems: 'center', gap: '8px', marginTop: '-4px' }}>
      <p style={{ ...mutedLine, flex: 1, minWidth: 0 }}>
        <span>今日一问：</span>
        {question}
      </p>
      <button
        type="button"
        onClick={onUse}
        style={{
          flex: 'none',
          padding: '4px 10px',
          borderRadius: 'var(--radius-sm)',
          border: '1px solid var(--border)',
          background: 'transparent',
          color: 'var(--accent-text)',
          fontSize: '13px',
          cursor: 'pointer',
        }}
      >
        用这个问题
      </button>
    </div>
  );
}
