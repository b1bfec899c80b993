import { useEffect } from 'preact/hooks';
import { checkHasMasterPassword } from '../commands';
import { appStore, useAppStore } from '../store';
import { AutoLock } from './AutoLock';
import { DashboardPage } from './DashboardPage';
import { DiaryPage } from './DiaryPage';
import { ErrorToast } from './ErrorToast';
import { LockScreen } from './LockScreen';
import { SessionLock } from './SessionLock';
import { SettingsPage } from './SettingsPage';
import { Shortcuts } from './Shortcuts';
import { Sidebar } from './Sidebar';

export function AppRoot() {
  const { view, page } = useAppStore();

  // The one command sent before the user acts. A failure leaves the unlock screen up.
  useEffect(() => {
    checkHasMasterPassword().then(
      (has) => {
        if (!has) {
          appStore.setView('setup');
        }
      },
      () => undefined,
    );
  }, []);

  return (
    <>
      {view === 'main' ? (
        <div
          style={{
            display: 'flex',
            height: '100vh',
            overflow: 'hidden',
            background: 'var(--bg-primary)',
            color: 'var(--text-primary)',
          }}
        >
          <Sidebar />
          <main style={{ flex: 1, overflow: 'auto', position: 'relative' }}>
            {page === 'dashboard' && <DashboardPage />}
            {page === 'diary' && <DiaryPage />}
            {page === 'settings' && <SettingsPage />}
          </main>
          <AutoLock />
          <SessionLock />
          <Shortcuts />
        </div>
      ) : (
        <LockScreen />
      )}
      <ErrorToast />
    </>
  );
}
