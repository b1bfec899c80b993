// The records and arguments that cross the command boundary, as the back end writes them.

export interface DiaryEntry {
  id: string;
  title: string;
  content: string;
  mood: string;
  weather: string;
  tags: string;
  date: string;
  created_at: string;
  updated_at: string;
}

export interface DiaryFields {
  title: string;
  content: string;
  mood?: string | null;
  weather?: string | null;
  tags?: string | null;
  date?: string | null;
}

export interface UpdateDiaryRequest extends DiaryFields {
  id: string;
}

export interface MoodStat {
  mood: string;
  count: number;
}

export interface DashboardStats {
  total_entries: number;
  this_month: number;
  streak_days: number;
  total_words: number;
  mood_stats: MoodStat[];
}

export interface AppSettings {
  auto_lock_minutes: number;
  default_mood: string;
}

export type View = 'unlock' | 'setup' | 'main';
export type Page = 'dashboard' | 'diary' | 'settings';
