import { useEffect } from 'preact/hooks';
import { checkHasMasterPassword } from '../commands';
import { loadMainLayout, useMainLayout } from '../main_layout';
import { appStore, useAppStore } from '../store';
import { ErrorToast } from './ErrorToast';
import { LockScreen } from './LockScreen';

// The words index.html shows when the start-up script itself cannot be loaded.
const LOAD_FAILED = '页面加载失败，请重新安装 Inkmoss。';

function MainSlot() {
  const layout = useMainLayout();
  if (layout === undefined) {
    return null;
  }
  if ('failed' in layout) {
    return <p role="alert">{LOAD_FAILED}</p>;
  }
  return <layout.chunk.MainLayout />;
}

export function AppRoot() {
  const { view } = useAppStore();

  // The one command sent before the user acts. A failure leaves the unlock screen up. Effects
  // run after the first frame, so the main layout's chunk is fetched behind the lock screen.
  useEffect(() => {
    checkHasMasterPassword().then(
      (has) => {
        if (!has) {
          appStore.setView('setup');
        }
      },
      () => undefined,
    );
    loadMainLayout().catch(() => undefined);
  }, []);

  return (
    <>
      {view === 'main' ? <MainSlot /> : <LockScreen />}
      <ErrorToast />
    </>
  );
}
