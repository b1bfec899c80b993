// Days as the back end writes them, "YYYY-MM-DD", and the grids the calendar and the heatmap
// draw. The arithmetic runs in UTC so that no local clock change can skip or repeat a day.

const DAY_MS = 86_400_000;

export interface Month {
  year: number;
  // 1 to 12.
  month: number;
}

const pad = (value: number, width: number) => String(value).padStart(width, '0');

export const dateText = (year: number, month: number, day: number) =>
  `${pad(year, 4)}-${pad(month, 2)}-${pad(day, 2)}`;

function toUtc(date: string): Date {
  return new Date(Date.UTC(Number(date.slice(0, 4)), Number(date.slice(5, 7)) - 1, Number(date.slice(8, 10))));
}

function fromUtc(date: Date): string {
  return dateText(date.getUTCFullYear(), date.getUTCMonth() + 1, date.getUTCDate());
}

export const addDays = (date: string, days: number) => fromUtc(new Date(toUtc(date).getTime() + days * DAY_MS));

// 0 for Monday to 6 for Sunday.
export const weekdayOf = (date: string) => (toUtc(date).getUTCDay() + 6) % 7;

export const daysIn = ({ year, month }: Month) => new Date(Date.UTC(year, month, 0)).getUTCDate();

export const monthOf = (date: string): Month => ({ year: Number(date.slice(0, 4)), month: Number(date.slice(5, 7)) });

export function shiftMonth({ year, month }: Month, by: number): Month {
  const index = year * 12 + (month - 1) + by;
  return { year: Math.floor(index / 12), month: (index % 12) + 1 };
}

// The first and last day of the month, for asking the back end about it.
export function monthRange(month: Month): [string, string] {
  return [dateText(month.year, month.month, 1), dateText(month.year, month.month, daysIn(month))];
}

// The month as weeks from Monday to Sunday; days of the weeks that fall in other months are null.
export function monthWeeks(month: Month): (string | null)[][] {
  const [first] = monthRange(month);
  const cells: (string | null)[] = Array.from({ length: weekdayOf(first) }, () => null);
  for (let day = 1; day <= daysIn(month); day += 1) {
    cells.push(dateText(month.year, month.month, day));
  }
  while (cells.length % 7 !== 0) {
    cells.push(null);
  }
  return Array.from({ length: cells.length / 7 }, (_, week) => cells.slice(week * 7, week * 7 + 7));
}

export const HEATMAP_WEEKS = 53;

// The heatmap's columns: 53 weeks from Monday to Sunday, the last one holding `today`. Days after
// today are null.
export function heatmapWeeks(today: string): (string | null)[][] {
  const start = addDays(today, -weekdayOf(today) - (HEATMAP_WEEKS - 1) * 7);
  return Array.from({ length: HEATMAP_WEEKS }, (_, week) =>
    Array.from({ length: 7 }, (_, day) => {
      const date = addDays(start, week * 7 + day);
      return date <= today ? date : null;
    }),
  );
}

// The columns where a month's label goes: the first week holding that month's 1st, so that each
// label stands above the week its month begins in.
export function monthLabels(weeks: (string | null)[][]): { week: number; month: number }[] {
  const labels: { week: number; month: number }[] = [];
  weeks.forEach((days, week) => {
    const first = days.find((date) => date !== null && date.endsWith('-01'));
    if (first) {
      labels.push({ week, month: Number(first.slice(5, 7)) });
    }
  });
  return labels;
}

// How dark a day is drawn: 0 for no writing, then 1 to 4 by the quarter of the written days'
// characters it falls in, so that a diary of short notes and one of long pages both show their
// range.
export function levelScale(characters: number[]): (value: number) => number {
  const written = characters.filter((value) => value > 0).sort((a, b) => a - b);
  const quartile = (share: number) => written[Math.min(written.length - 1, Math.floor(written.length * share))];
  const bounds = written.length === 0 ? [] : [quartile(0.25), quartile(0.5), quartile(0.75)];
  return (value) => {
    if (value <= 0) {
      return 0;
    }
    return 1 + bounds.filter((bound) => value > bound).length;
  };
}
