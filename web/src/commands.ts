import { hostInvoke } from './bridge';
import type {
  AddedPhoto,
  AppSettings,
  BackupInfo,
  DashboardStats,
  DayActivity,
  DiaryEntry,
  DiaryFields,
  EntryTemplate,
  GoalStats,
  Habits,
  EncryptionState,
  ExportedArchive,
  ExportedMarkdown,
  ImportCounts,
  JournalFormat,
  JournalImported,
  JournalPreview,
  ChosenFolder,
  SyncCounts,
  SyncStatus,
  TagStat,
  UpdateDiaryRequest,
} from './types';

export type Invoke = (cmd: string, args: Record<string, unknown>) => Promise<unknown>;

let invoke: Invoke = hostInvoke;

// Lets the page's tests stand in for the host.
export function setInvoke(replacement: Invoke): void {
  invoke = replacement;
}

// Hands the command to the host and returns its promise unchanged: it resolves with the result
// and rejects with the error's display text.
export function invokeCommand<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return invoke(cmd, args) as Promise<T>;
}

export const checkHasMasterPassword = () => invokeCommand<boolean>('check_has_master_password');
export const setupMasterPassword = (password: string) =>
  invokeCommand<null>('setup_master_password', { password });
export const unlock = (password: string) => invokeCommand<null>('unlock', { password });
export const lock = () => invokeCommand<null>('lock');
export const getEntries = () => invokeCommand<DiaryEntry[]>('get_entries');
export const searchEntries = (keyword: string) =>
  invokeCommand<DiaryEntry[]>('search_entries', { keyword });
export const createEntry = (req: DiaryFields) => invokeCommand<DiaryEntry>('create_entry', { req });
export const updateEntry = (req: UpdateDiaryRequest) => invokeCommand<null>('update_entry', { req });
export const deleteEntry = (id: string) => invokeCommand<null>('delete_entry', { id });
export const getDashboard = () => invokeCommand<DashboardStats>('get_dashboard');
// Both ends "YYYY-MM-DD" and inclusive; only days that have entries, oldest first.
export const getActivity = (from: string, to: string) =>
  invokeCommand<DayActivity[]>('get_activity', { from, to });
export const getTagStats = () => invokeCommand<TagStat[]>('get_tag_stats');
// How many entries the change rewrote.
export const renameTag = (from: string, to: string) =>
  invokeCommand<{ entries: number }>('rename_tag', { from, to });
export const deleteTag = (tag: string) => invokeCommand<{ entries: number }>('delete_tag', { tag });
export const getOnThisDay = (date: string) => invokeCommand<DiaryEntry[]>('get_on_this_day', { date });
export const getSettings = () => invokeCommand<AppSettings>('get_settings');
export const saveSettings = (settings: AppSettings) =>
  invokeCommand<null>('save_settings', { settings });
export const getTemplates = () => invokeCommand<EntryTemplate[]>('get_templates');
// Without an id, a new template.
export const saveTemplate = (template: Omit<EntryTemplate, 'id'> & { id?: string }) =>
  invokeCommand<EntryTemplate>('save_template', { template });
export const deleteTemplate = (id: string) => invokeCommand<null>('delete_template', { id });
export const getHabits = () => invokeCommand<Habits>('get_habits');
export const saveHabits = (habits: Habits) => invokeCommand<null>('save_habits', { habits });
// The window's own: whether the app starts hidden at login, for the reminder.
export const getAutostart = () => invokeCommand<{ enabled: boolean }>('get_autostart');
export const setAutostart = (enabled: boolean) => invokeCommand<null>('set_autostart', { enabled });
export const getGoalStats = () => invokeCommand<GoalStats>('get_goal_stats');
export const exportData = () => invokeCommand<string>('export_data');
export const wipeAllData = () => invokeCommand<null>('wipe_all_data');
export const listBackups = () => invokeCommand<BackupInfo[]>('list_backups');
export const createBackup = () => invokeCommand<BackupInfo>('create_backup');
// Leaves the host locked: the restored diary may have been made under another master password.
export const restoreBackup = (name: string) => invokeCommand<null>('restore_backup', { name });
export const importData = (json: string) => invokeCommand<ImportCounts>('import_data', { json });
// An export document or an archive with photos, read by the back end from where it is.
export const importFile = (path: string) => invokeCommand<ImportCounts>('import_data', { path });
// The window's own save dialog for an archive, and its open dialog; null when cancelled.
export const chooseArchiveDestination = () =>
  invokeCommand<{ path: string } | null>('choose_archive_destination');
export const chooseArchive = () => invokeCommand<{ path: string } | null>('choose_archive');
// Writes the export document and the entries' photos into a ZIP archive at the path.
export const exportArchive = (path: string) => invokeCommand<ExportedArchive>('export_archive', { path });
// The window's open dialog for another journal's export: a file, or the folder it shows.
export const chooseImportSource = () => invokeCommand<{ path: string } | null>('choose_import_source');
// What the journal at the path holds, read as the format given or, without one, as the one its
// files show; nothing changes.
export const previewImport = (path: string, format?: JournalFormat) =>
  invokeCommand<JournalPreview>('preview_import', format === undefined ? { path } : { path, format });
export const importFrom = (path: string, format: JournalFormat) =>
  invokeCommand<JournalImported>('import_from', { path, format });
// The window's save dialog for the Markdown form, and the export into a ZIP archive at the path.
export const chooseMarkdownDestination = () =>
  invokeCommand<{ path: string } | null>('choose_markdown_destination');
export const exportMarkdown = (path: string) => invokeCommand<ExportedMarkdown>('export_markdown', { path });
export const getEncryption = () => invokeCommand<EncryptionState>('get_encryption');
// May take seconds on a large diary: every entry is rewritten.
export const setEncryption = (enabled: boolean) => invokeCommand<null>('set_encryption', { enabled });

// A rejection's string form, as the user is shown it.
export function errorText(reason: unknown): string {
  return String(reason);
}
export const getSync = () => invokeCommand<SyncStatus>('get_sync');
// Starts the folder under the password, or joins it and merges the two diaries.
export const setSyncFolder = (folder: string, password: string) =>
  invokeCommand<null>('set_sync_folder', { folder, password });
// Leaves the folder and the other computers as they are.
export const stopSync = () => invokeCommand<null>('set_sync_folder', { folder: null });
export const syncNow = () => invokeCommand<SyncCounts>('sync_now');
// The window's own folder chooser; null when the person cancels it.
export const chooseSyncFolder = () => invokeCommand<ChosenFolder | null>('choose_sync_folder');
// The window's own save dialog for a PDF book; null when the person cancels it.
// Under automation the window may answer the days of the book too, in place of the dialog's range.
export const choosePdfDestination = () =>
  invokeCommand<{ path: string; from?: string; to?: string } | null>('choose_pdf_destination');
// The window makes the book in a view of its own and answers once the file is in place; null when
// it was cancelled.
export const exportPdfBook = (request: { path: string; from?: string; to?: string; tag?: string; paper: string }) =>
  invokeCommand<{ pages: number; entries: number } | null>('export_pdf_book', request);
export const cancelPdfBook = () => invokeCommand<null>('cancel_pdf_book');
// The window's print dialog for what the page shows on paper: the print sheet.
export const printPage = () => invokeCommand<{ printed: boolean }>('print_page');
// The window's own file chooser for a photo; null when the person cancels it.
export const choosePhoto = () => invokeCommand<{ path: string } | null>('choose_photo');
// Decodes and keeps a photo, from a file the back end reads or from the image's own bytes.
export const addPhoto = (source: { path: string } | { data: string }) => invokeCommand<AddedPhoto>('add_photo', source);
