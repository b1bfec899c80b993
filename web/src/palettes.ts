export const MOOD_PALETTE = ['😊', '😐', '😢', '😡', '😴', '🤩', '😰'] as const;

export const WEATHER_PALETTE = ['☀️', '⛅', '🌧️', '❄️', '🌤️', '🌪️'] as const;
