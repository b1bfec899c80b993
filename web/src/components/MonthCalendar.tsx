import { useEffect, useRef } from 'preact/hooks';
import { addDays, monthOf, monthRange, monthWeeks, shiftMonth, weekdayOf, type Month } from '../calendar';
import { moodTint } from '../palettes';
import { iconButton } from '../styles';
import type { DayActivity } from '../types';

interface Props {
  month: Month;
  today: string;
  // The chosen day, or none while the whole month is listed.
  selected: string | undefined;
  // The month's days that have entries.
  activity: Map<string, DayActivity>;
  onMonth: (month: Month) => void;
  onSelect: (date: string | undefined) => void;
}

const WEEKDAYS = ['一', '二', '三', '四', '五', '六', '日'];

const monthTitle = ({ year, month }: Month) => `${year}年${month}月`;

// Where a key moves the focused day, as date pickers do; undefined for a key the grid leaves.
function keyTarget(key: string, date: string): string | undefined {
  switch (key) {
    case 'ArrowLeft':
      return addDays(date, -1);
    case 'ArrowRight':
      return addDays(date, 1);
    case 'ArrowUp':
      return addDays(date, -7);
    case 'ArrowDown':
      return addDays(date, 7);
    case 'Home':
      return addDays(date, -weekdayOf(date));
    case 'End':
      return addDays(date, 6 - weekdayOf(date));
    case 'PageUp':
    case 'PageDown': {
      const month = shiftMonth(monthOf(date), key === 'PageUp' ? -1 : 1);
      const last = monthRange(month)[1];
      const day = `${last.slice(0, 8)}${date.slice(8)}`;
      return day > last ? last : day;
    }
    default:
      return undefined;
  }
}

// A month from Monday to Sunday: ‹ and › go to other months, the title lists the whole month
// again, and a day lists its own entries. The grid is one tab stop; the arrows, Home, End and the
// page keys move between days and months.
export function MonthCalendar({ month, today, selected, activity, onMonth, onSelect }: Props) {
  const grid = useRef<HTMLTableElement>(null);
  const focusAfterMove = useRef<string | undefined>();
  const [first, last] = monthRange(month);
  const inMonth = (date: string | undefined) => date !== undefined && date >= first && date <= last;
  const stop = inMonth(selected) ? selected : inMonth(today) ? today : first;

  // The day a key moved to takes the focus once it is drawn, which for another month is a render
  // or two later.
  useEffect(() => {
    const date = focusAfterMove.current;
    const cell = date && grid.current?.querySelector<HTMLElement>(`[data-date="${date}"]`);
    if (cell) {
      focusAfterMove.current = undefined;
      cell.focus();
    }
  });

  const onKeyDown = (event: KeyboardEvent, date: string) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      onSelect(date);
      return;
    }
    const next = keyTarget(event.key, date);
    if (next === undefined) {
      return;
    }
    event.preventDefault();
    if (next === date) {
      return;
    }
    focusAfterMove.current = next;
    if (inMonth(next)) {
      onSelect(next);
    } else {
      onMonth(monthOf(next));
      onSelect(next);
    }
  };

  const arrow = { ...iconButton, width: '28px', height: '28px', justifyContent: 'center', alignItems: 'center' };
  return (
    <div style={{ padding: '0 12px 8px' }}>
      <div style={{ display: 'flex', alignItems: 'center', marginBottom: '6px' }}>
        <button type="button" aria-label="上个月" onClick={() => onMonth(shiftMonth(month, -1))} style={arrow}>
          ‹
        </button>
        <button
          type="button"
          aria-pressed={selected === undefined}
          aria-label={`${monthTitle(month)}，列出整月`}
          onClick={() => onSelect(undefined)}
          style={{ ...iconButton, flex: 1, justifyContent: 'center', fontWeight: 600, fontSize: '14px' }}
        >
          {monthTitle(month)}
        </button>
        <button type="button" aria-label="下个月" onClick={() => onMonth(shiftMonth(month, 1))} style={arrow}>
          ›
        </button>
      </div>
      <table
        ref={grid}
        role="grid"
        aria-label={monthTitle(month)}
        style={{ width: '100%', borderCollapse: 'collapse', tableLayout: 'fixed' }}
      >
        <thead>
          <tr>
            {WEEKDAYS.map((day) => (
              <th key={day} scope="col" abbr={`星期${day}`} style={{ fontSize: '11px', fontWeight: 400, color: 'var(--text-secondary)', paddingBottom: '2px' }}>
                {day}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {monthWeeks(month).map((week) => (
            <tr key={week.find((date) => date !== null)}>
              {week.map((date, index) =>
                date === null ? (
                  <td key={`empty-${index}`} />
                ) : (
                  <DayCell
                    key={date}
                    date={date}
                    day={activity.get(date)}
                    isToday={date === today}
                    isSelected={date === selected}
                    isStop={date === stop}
                    onSelect={() => onSelect(date)}
                    onKeyDown={(event) => onKeyDown(event, date)}
                  />
                ),
              )}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

interface CellProps {
  date: string;
  day: DayActivity | undefined;
  isToday: boolean;
  isSelected: boolean;
  isStop: boolean;
  onSelect: () => void;
  onKeyDown: (event: KeyboardEvent) => void;
}

function DayCell({ date, day, isToday, isSelected, isStop, onSelect, onKeyDown }: CellProps) {
  const mood = day?.moods[0]?.mood;
  const label = `${Number(date.slice(5, 7))}月${Number(date.slice(8))}日${day ? `，${day.entries} 篇` : ''}${mood ? `，${mood}` : ''}`;
  return (
    <td
      role="gridcell"
      data-date={date}
      tabIndex={isStop ? 0 : -1}
      aria-selected={isSelected}
      aria-current={isToday ? 'date' : undefined}
      aria-label={label}
      onClick={onSelect}
      onKeyDown={onKeyDown}
      style={{ padding: '1px', textAlign: 'center', cursor: 'pointer', borderRadius: '8px' }}
    >
      <div
        style={{
          // As wide as the column allows, up to 32 px, so that larger text keeps all seven days.
          margin: '0 auto',
          width: '100%',
          maxWidth: '32px',
          aspectRatio: '1',
          borderRadius: '50%',
          display: 'flex',
          flexDirection: 'column',
          alignItems: 'center',
          justifyContent: 'center',
          fontSize: '13px',
          lineHeight: 1.2,
          background: isSelected ? 'var(--accent)' : 'transparent',
          color: isSelected ? '#fff' : 'var(--text-primary)',
          border: isToday && !isSelected ? '1px solid var(--accent-text)' : '1px solid transparent',
          fontWeight: isToday ? 600 : 400,
        }}
      >
        {Number(date.slice(8))}
        <span
          aria-hidden="true"
          style={{
            width: '5px',
            height: '5px',
            borderRadius: '50%',
            background: day ? (isSelected ? '#fff' : moodTint(day.moods[0]?.mood ?? '')) : 'transparent',
          }}
        />
      </div>
    </td>
  );
}
