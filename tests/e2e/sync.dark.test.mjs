// The sync journey in the dark appearance.
import { syncJourney } from './sync_journey.mjs';

syncJourney('dark', '63-sync-dark');
