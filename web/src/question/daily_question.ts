// The days before each month in a leap year, so that every date has the same place each year and
// 29 February its own.
const DAYS_BEFORE = [0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335];

// The question of a day "YYYY-MM-DD", the same for the same month and day every year. The list is
// a chunk of its own, loaded the first time a new entry asks for it.
export async function questionOf(date: string): Promise<string> {
  const { DAILY_QUESTIONS } = await import('./questions');
  const [, month, day] = date.split('-').map(Number);
  const place = (DAYS_BEFORE[month - 1] ?? 0) + (day || 1) - 1;
  return DAILY_QUESTIONS[Math.min(Math.max(place, 0), DAILY_QUESTIONS.length - 1)];
}
