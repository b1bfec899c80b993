export const MOOD_PALETTE = ['😊', '😐', '😢', '😡', '😴', '🤩', '😰'] as const;
