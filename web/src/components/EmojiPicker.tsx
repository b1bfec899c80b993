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

// A row of emoji; the chosen one at full strength, the others faded.
export function EmojiPicker(props: Props) {
  const { label, labelSize, labelGap, choices, value, size, gap, fade, onPick } = props;
  return (
    <div>
      <div
        style={{
          fontSize: `${labelSize}px`,
          color: 'var(--text-secondary)',
          marginBottom: `${labelGap}px`,
        }}
      >
        {label}
      </div>
      <div role="radiogroup" aria-label={label} style={{ display: 'flex', gap: `${gap}px` }}>
        {choices.map((choice) => (
          <span
            key={choice}
            role="radio"
            aria-checked={choice === value}
            onClick={() => onPick(choice)}
            style={{
              fontSize: `${size}px`,
              cursor: 'pointer',
              opacity: choice === value ? 1 : 0.3,
              transition: fade ? 'opacity 0.1s' : undefined,
            }}
          >
            {choice}
          </span>
        ))}
      </div>
    </div>
  );
}
