// The other-journal import journey in the light appearance.
import { journalImportJourney } from './journal_import_journey.mjs';

journalImportJourney('light', '94-journal-import');
