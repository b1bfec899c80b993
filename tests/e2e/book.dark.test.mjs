// The PDF book in the dark appearance: the same pages as the light one's.
import { bookJourney } from './book_journey.mjs';

bookJourney('dark', '96-book-dark');
