export const MOOD_PALETTE = ['😊', '😐', '😢', '😡', '😴', '🤩', '😰'] as const;

export const WEATHER_PALETTE = ['☀️', '⛅', '🌧️', '❄️', '🌤️', '🌪️'] as const;

// The colour a mood is drawn in: its own for the palette's moods, the accent for any other.
export function moodTint(mood: string): string {
  const index = (MOOD_PALETTE as readonly string[]).indexOf(mood);
  return index >= 0 ? `var(--mood-${index})` : 'var(--accent-text)';
}
