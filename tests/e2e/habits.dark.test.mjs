// Habits in the dark appearance.
import { habitsJourney } from './habits_journey.mjs';

habitsJourney('dark', '97-habits-dark');
