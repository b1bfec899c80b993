// The photos journey in the light appearance.
import { photosJourney } from './photos_journey.mjs';

photosJourney('light', '92-photos');
