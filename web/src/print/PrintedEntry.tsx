import { EntryBody } from '../components/EntryBody';
import { tagPills } from '../entry_form';
import type { DiaryEntry } from '../types';
import { paperDate } from './paper_date';

// An entry laid out for paper: its heading line (title, the day with its weekday, mood and
// weather, tags) and its text formatted as typed. The print stylesheet draws it black on white
// whatever the window's appearance.
export function PrintedEntry({ entry }: { entry: DiaryEntry }) {
  const pills = entry.tags ? tagPills(entry.tags) : [];
  const feeling = [entry.mood, entry.weather].filter(Boolean).join(' ');
  return (
    <article class="printed-entry">
      <header class="printed-heading">
        {entry.title && <h1>{entry.title}</h1>}
        <p class="printed-meta">
          {paperDate(entry.date)}
          {feeling && ` · ${feeling}`}
        </p>
        {pills.length > 0 && (
          <ul class="printed-tags" aria-label="标签">
            {pills.map((pill, index) => (
              <li key={index}>{pill}</li>
            ))}
          </ul>
        )}
      </header>
      <EntryBody content={entry.content} />
    </article>
  );
}
