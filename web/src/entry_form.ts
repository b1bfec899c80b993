import type { DiaryEntry, DiaryFields, UpdateDiaryRequest } from './types';

// The editor's values; a value the user never set is absent.
export interface EntryForm {
  title?: string;
  content?: string;
  mood?: string;
  weather?: string;
  tags?: string;
  date?: string;
}

// Today's date where the user is, as YYYY-MM-DD.
export function localToday(now: Date = new Date()): string {
  const pad = (value: number) => String(value).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

export function newEntryForm(defaultMood: string, now: Date = new Date()): EntryForm {
  return { mood: defaultMood, weather: '☀️', date: localToday(now) };
}

export function formOf(entry: DiaryEntry): EntryForm {
  const { title, content, mood, weather, tags, date } = entry;
  return { title, content, mood, weather, tags, date };
}

// The request for the form: values never set are left out, the content is "" when empty, and
// an edit names its entry first.
export function buildRequest(form: EntryForm, editing?: DiaryEntry): DiaryFields | UpdateDiaryRequest {
  const fields: DiaryFields = { title: form.title ?? '', content: form.content || '' };
  for (const key of ['mood', 'weather', 'tags', 'date'] as const) {
    if (form[key] !== undefined) {
      fields[key] = form[key];
    }
  }
  return editing ? { id: editing.id, ...fields } : fields;
}

// The tags as pills: split at commas, trimmed, empty pieces dropped.
export function tagPills(tags: string | undefined): string[] {
  return (tags ?? '')
    .split(',')
    .filter((piece) => piece !== '')
    .map((piece) => piece.trim());
}
