// Habits in the light appearance.
import { habitsJourney } from './habits_journey.mjs';

habitsJourney('light', '97-habits');
