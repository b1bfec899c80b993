import { useEffect } from 'preact/hooks';
import { checkHasMasterPassword } from '../commands';
import { appStore, useAppStore } from '../store';
import { ErrorToast } from './ErrorToast';
import { LockScreen } from './LockScreen';
import { Sidebar } from './Sidebar';

export function AppRoot() {
  const { view } = useAppStore();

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
          <main style={{ flex: 1, overflow: 'auto', position: 'relative' }} />
        </div>
      ) : (
        <LockScreen />
      )}
      <ErrorToast />
    </>
  );
}
