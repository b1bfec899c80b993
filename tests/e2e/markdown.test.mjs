// The Markdown journey in the light appearance.
import { markdownJourney } from './markdown_journey.mjs';

markdownJourney('light', '90-markdown');
