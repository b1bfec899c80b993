// The PDF book in the light appearance.
import { bookJourney } from './book_journey.mjs';

bookJourney('light', '96-book');
