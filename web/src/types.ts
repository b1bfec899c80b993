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

// What was written on one day, as get_activity answers for each day that has entries.
export interface DayActivity {
  date: string;
  entries: number;
  characters: number;
  // Most frequent first.
  moods: MoodStat[];
}

// A named start for a new entry; its text may hold {日期}, {星期} and {时间}.
export interface EntryTemplate {
  id: string;
  name: string;
  title: string;
  content: string;
  is_default: boolean;
}

// What the diary does to help the daily habit; the reminder's time is local "HH:MM".
export interface Habits {
  daily_goal: number;
  daily_question: boolean;
  reminder: boolean;
  reminder_time: string;
}

export interface GoalStats {
  goal: number;
  today: number;
  current_streak: number;
  longest_streak: number;
}

export interface TagStat {
  tag: string;
  count: number;
}

export interface AppSettings {
  auto_lock_minutes: number;
  default_mood: string;
}

// Why a backup was made: on a schedule, at the user's request, or just before a restore replaced
// the diary it held.
export type BackupKind = 'auto' | 'manual' | 'before_restore';

export interface BackupInfo {
  name: string;
  created_at: string;
  size_bytes: number;
  // Null when the back end could not read the file.
  entries: number | null;
  kind: BackupKind;
}

export interface EncryptionState {
  enabled: boolean;
}

export interface ExportedArchive {
  photos: number;
  bytes: number;
}

export interface ImportCounts {
  added: number;
  updated: number;
  unchanged: number;
}

// The other journals' exports the back end reads.
export type JournalFormat = 'dayone' | 'jrnl' | 'rednotebook' | 'daylio' | 'markdown';

// Something of another journal that an import leaves out or changes, and why.
export interface SkippedItem {
  what: string;
  why: string;
}

// What importing another journal would bring, before anything changes.
export interface JournalPreview {
  format: JournalFormat;
  entries: number;
  photos: number;
  // "YYYY-MM-DD"; null when there are no entries.
  first_date: string | null;
  last_date: string | null;
  skipped: SkippedItem[];
}

export interface JournalImported extends ImportCounts {
  photos: number;
  skipped: SkippedItem[];
}

export interface ExportedMarkdown {
  entries: number;
  photos: number;
  bytes: number;
}

export type View = 'unlock' | 'setup' | 'main';
export type Page = 'dashboard' | 'diary' | 'settings';

// Another computer syncing the same diary, as this one has met it in the folder.
export interface SyncDevice {
  device_id: string;
  device_name: string;
  last_seen_at: string;
}

export interface SyncStatus {
  enabled: boolean;
  folder: string | null;
  // Empty while the diary does not sync.
  device_id: string;
  device_name: string;
  last_sync_at: string | null;
  pending_changes: number;
  devices: SyncDevice[];
  problems: string[];
}

export interface SyncCounts {
  sent: number;
  received: number;
  conflicts: number;
}

// A folder the person chose for syncing, and whether another computer has started it already.
export interface ChosenFolder {
  folder: string;
  started: boolean;
}

// A photo just kept: its id for the entry's `media:<id>`, and the size of the copy entries show.
export interface AddedPhoto {
  id: string;
  width: number;
  height: number;
  bytes: number;
}
