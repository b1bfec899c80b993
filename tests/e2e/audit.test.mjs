// The accessibility audit in the light appearance.
import { after, before, test } from 'node:test';
import { auditEveryScreen } from './audit.mjs';
import { openApp } from './steps.mjs';

let session;

before(async () => {
  session = await openApp();
});

after(async () => {
  await session?.end();
});

test('no serious or critical accessibility findings on any screen, light', async () => {
  await auditEveryScreen(session, '60-audit-light');
});
