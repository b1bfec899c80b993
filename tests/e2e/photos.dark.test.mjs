// The photos journey in the dark appearance.
import { photosJourney } from './photos_journey.mjs';

photosJourney('dark', '93-photos-dark');
