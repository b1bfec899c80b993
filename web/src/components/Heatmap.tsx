import { addDays, heatmapWeeks, levelScale, monthLabels } from '../calendar';
import { useChartCursor } from '../chart_cursor';
import type { DayActivity } from '../types';
import { ChartFrame, dayName } from './ChartFrame';

interface Props {
  days: Map<string, DayActivity>;
  today: string;
}

const STEP = 12;
const CELL = 10;
const LEFT = 20;
const TOP = 16;
// The five steps: no writing, then the four quarters of the days written.
const STRENGTH = [0, 0.3, 0.55, 0.8, 1];
const SIDE_LABELS: [number, string][] = [
  [0, '一'],
  [2, '三'],
  [4, '五'],
];

function describe(date: string, day: DayActivity | undefined): string {
  return `${dayName(date)}：${day ? `${day.entries} 篇，${day.characters} 字` : '没有日记'}`;
}

// Where a key moves the cursor: a day up or down the column, a week left or right.
const MOVES: Record<string, number> = { ArrowUp: -1, ArrowDown: 1, ArrowLeft: -7, ArrowRight: 7 };

// The last 53 weeks, one cell a day, Monday at the top, darker for more characters written. The
// chart is one tab stop; the arrows move a cursor over the days, Home and End jump to the first
// and the last, and the line below names the day under the cursor or the pointer.
export function Heatmap({ days, today }: Props) {
  const weeks = heatmapWeeks(today);
  const first = weeks[0][0] ?? today;
  const written = [...days.values()].filter((day) => day.date >= first && day.date <= today);
  const level = levelScale(written.map((day) => day.characters));
  const summary = `过去 53 周写了 ${written.length} 天，共 ${written.reduce((sum, day) => sum + day.entries, 0)} 篇`;
  const { cursor, focused, shown, point, group } = useChartCursor(today, (key, from) => {
    const target = key === 'Home' ? first : key === 'End' ? today : MOVES[key] ? addDays(from, MOVES[key]) : undefined;
    return target === undefined ? undefined : target < first ? first : target > today ? today : target;
  });

  return (
    <ChartFrame title="写作热力图" detail={shown ? describe(shown, days.get(shown)) : summary}>
      <div {...group} aria-label={`写作热力图，${summary}。方向键逐日查看`}>
        <svg
          data-testid="heatmap"
          viewBox={`0 0 ${LEFT + weeks.length * STEP} ${TOP + 7 * STEP}`}
          width="100%"
          aria-hidden="true"
          onMouseLeave={() => point(undefined)}
          style={{ display: 'block', fontSize: '9px' }}
        >
          {/* A month that starts in the last two weeks has no room left for its label. */}
          {monthLabels(weeks).filter(({ week }) => week < weeks.length - 2).map(({ week, month }) => (
            <text key={week} x={LEFT + week * STEP} y={10} fill="var(--text-secondary)">
              {month}月
            </text>
          ))}
          {SIDE_LABELS.map(([row, label]) => (
            <text key={row} x={0} y={TOP + row * STEP + 9} fill="var(--text-secondary)">
              {label}
            </text>
          ))}
          {weeks.map((week, column) =>
            week.map((date, row) => {
              if (!date) {
                return null;
              }
              const step = level(days.get(date)?.characters ?? 0);
              return (
                <rect
                  key={date}
                  data-date={date}
                  data-level={step}
                  x={LEFT + column * STEP}
                  y={TOP + row * STEP}
                  width={CELL}
                  height={CELL}
                  rx={2}
                  fill={step === 0 ? 'var(--bg-tertiary)' : 'var(--accent)'}
                  fill-opacity={step === 0 ? 1 : STRENGTH[step]}
                  stroke={focused && date === cursor ? 'var(--text-primary)' : 'none'}
                  stroke-width={1.5}
                  onMouseEnter={() => point(date)}
                >
                  <title>{describe(date, days.get(date))}</title>
                </rect>
              );
            }),
          )}
        </svg>
      </div>
    </ChartFrame>
  );
}
