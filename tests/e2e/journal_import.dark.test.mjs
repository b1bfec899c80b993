// The other-journal import journey in the dark appearance.
import { journalImportJourney } from './journal_import_journey.mjs';

journalImportJourney('dark', '95-journal-import-dark');
