import { monthOf, shiftMonth, type Month } from '../calendar';
import { useChartCursor } from '../chart_cursor';
import { moodTint } from '../palettes';
import type { DayActivity, MoodStat } from '../types';
import { ChartFrame } from './ChartFrame';

interface Props {
  days: DayActivity[];
  today: string;
}

interface MonthMoods {
  month: Month;
  total: number;
  moods: Map<string, number>;
}

const BAR = 22;
const STEP = 36;
const HEIGHT = 100;
const BOTTOM = 14;

// The last twelve months, oldest first, each with its entries counted by mood.
export function moodsByMonth(days: DayActivity[], today: string): MonthMoods[] {
  const months = Array.from({ length: 12 }, (_, index) => ({
    month: shiftMonth(monthOf(today), index - 11),
    total: 0,
    moods: new Map<string, number>(),
  }));
  for (const day of days) {
    const { year, month } = monthOf(day.date);
    const entry = months.find((candidate) => candidate.month.year === year && candidate.month.month === month);
    if (!entry) {
      continue;
    }
    for (const { mood, count } of day.moods) {
      entry.total += count;
      entry.moods.set(mood, (entry.moods.get(mood) ?? 0) + count);
    }
  }
  return months;
}

// The moods of all twelve months, most frequent first: the legend's order and the bars' stacking.
function legendOf(months: MonthMoods[]): MoodStat[] {
  const totals = new Map<string, number>();
  for (const { moods } of months) {
    moods.forEach((count, mood) => totals.set(mood, (totals.get(mood) ?? 0) + count));
  }
  return [...totals].map(([mood, count]) => ({ mood, count })).sort((a, b) => b.count - a.count || (a.mood < b.mood ? -1 : 1));
}

const monthName = ({ year, month }: Month) => `${year}年${month}月`;

function describe(entry: MonthMoods, legend: MoodStat[]): string {
  const parts = legend.filter(({ mood }) => entry.moods.has(mood)).map(({ mood }) => `${mood} ${entry.moods.get(mood)}`);
  return `${monthName(entry.month)}：${entry.total} 篇${parts.length ? `，${parts.join('、')}` : ''}`;
}

// One bar a month, stacked by mood in the legend's colours. One tab stop; Left and Right move a
// cursor from month to month, and the line below names the month's moods.
export function MoodBars({ days, today }: Props) {
  const months = moodsByMonth(days, today);
  const legend = legendOf(months);
  const highest = Math.max(1, ...months.map((entry) => entry.total));
  const { cursor, focused, shown, point, group } = useChartCursor(11, (key, from) => {
    const step = { ArrowLeft: -1, ArrowRight: 1, Home: -11, End: 11 }[key];
    return step === undefined ? undefined : Math.min(11, Math.max(0, from + step));
  });

  return (
    <ChartFrame title="近 12 个月的心情" detail={shown === undefined ? '' : describe(months[shown], legend)}>
      <div style={{ display: 'flex', gap: '12px', flexWrap: 'wrap', marginBottom: '8px', fontSize: '13px' }}>
        {legend.map(({ mood }) => (
          <span key={mood} style={{ display: 'flex', alignItems: 'center', gap: '4px' }}>
            <span aria-hidden="true" style={{ width: '10px', height: '10px', borderRadius: '3px', background: moodTint(mood) }} />
            {mood}
          </span>
        ))}
      </div>
      <div {...group} aria-label={`近 12 个月的心情，${months.reduce((sum, entry) => sum + entry.total, 0)} 篇。左右方向键逐月查看`}>
        <svg
          viewBox={`0 0 ${12 * STEP} ${HEIGHT + BOTTOM}`}
          width="100%"
          aria-hidden="true"
          onMouseLeave={() => point(undefined)}
          style={{ display: 'block', maxHeight: '160px', fontSize: '9px' }}
        >
          {months.map((entry, index) => {
            let top = HEIGHT;
            const x = index * STEP + (STEP - BAR) / 2;
            return (
              <g key={index} onMouseEnter={() => point(index)}>
                <rect x={index * STEP} y={0} width={STEP} height={HEIGHT} fill="transparent" />
                {legend.map(({ mood }) => {
                  const height = ((entry.moods.get(mood) ?? 0) / highest) * HEIGHT;
                  top -= height;
                  return height > 0 && <rect key={mood} x={x} y={top} width={BAR} height={height} fill={moodTint(mood)} />;
                })}
                {focused && index === cursor && (
                  <rect x={x - 2} y={1} width={BAR + 4} height={HEIGHT - 1} fill="none" stroke="var(--text-primary)" stroke-width={1.5} rx={3} />
                )}
                <text x={index * STEP + STEP / 2} y={HEIGHT + 11} text-anchor="middle" fill="var(--text-secondary)">
                  {entry.month.month}月
                </text>
              </g>
            );
          })}
        </svg>
      </div>
    </ChartFrame>
  );
}
