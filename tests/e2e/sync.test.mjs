// The sync journey in the light appearance.
import { syncJourney } from './sync_journey.mjs';

syncJourney('light', '62-sync-light');
