import { useRef } from 'preact/hooks';
import { rovingTarget } from '../roving';

interface Props {
  label: string;
  labelSize: number;
  labelGap: number;
  choices: readonly string[];
  value: string | undefined;
  size: number;
  gap: number;
  fade: boolean;
  onPick: (choice: string) => void;
}

// A row of emoji; the chosen one at full strength, the others faded. The row is one tab stop,
// on the chosen emoji (or the first), and moving with the arrows chooses as it goes.
export function EmojiPicker(props: Props) {
  const { label, labelSize, labelGap, choices, value, size, gap, fade, onPick } = props;
  const group = useRef<HTMLDivElement>(null);
  const chosen = choices.indexOf(value ?? '');
  const stop = chosen >= 0 ? chosen : 0;

  const onKeyDown = (event: KeyboardEvent, index: number) => {
    if (event.key === ' ' || event.key === 'Enter') {
      event.preventDefault();
      onPick(choices[index]);
      return;
    }
    const next = rovingTarget(event.key, index, choices.length);
    if (next === undefined) {
      return;
    }
    event.preventDefault();
    onPick(choices[next]);
    group.current?.querySelectorAll<HTMLElement>('[role="radio"]')[next]?.focus();
  };

  return (
    <div>
      <div
        aria-hidden="true"
        style={{
          fontSize: `${labelSize}px`,
          color: 'var(--text-secondary)',
          marginBottom: `${labelGap}px`,
        }}
      >
        {label}
      </div>
      <div ref={group} role="radiogroup" aria-label={label} style={{ display: 'flex', flexWrap: 'wrap', gap: `${gap}px` }}>
        {choices.map((choice, index) => (
          <span
            key={choice}
            role="radio"
            aria-checked={choice === value}
            tabIndex={index === stop ? 0 : -1}
            onClick={() => onPick(choice)}
            onKeyDown={(event) => onKeyDown(event, index)}
            style={{ fontSize: `${size}px`, borderRadius: '6px', cursor: 'pointer' }}
          >
            {/* Faded apart from the ring, which keeps its full contrast. */}
            <span
              style={{
                opacity: choice === value ? 1 : 0.3,
                transition: fade ? 'opacity 0.1s' : undefined,
              }}
            >
              {choice}
            </span>
          </span>
        ))}
      </div>
    </div>
  );
}
