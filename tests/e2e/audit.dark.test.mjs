// The accessibility audit in the dark appearance.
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

test('no serious or critical accessibility findings on any screen, dark', async () => {
  await auditEveryScreen(session, '61-audit-dark');
});
