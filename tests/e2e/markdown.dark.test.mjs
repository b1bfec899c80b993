// The Markdown journey in the dark appearance.
import { markdownJourney } from './markdown_journey.mjs';

markdownJourney('dark', '91-markdown-dark');
