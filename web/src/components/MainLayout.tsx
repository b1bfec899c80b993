import { useAppStore } from '../store';
import { AutoLock } from './AutoLock';
import { DashboardPage } from './DashboardPage';
import { DiaryPage } from './DiaryPage';
import { SessionLock } from './SessionLock';
import { SettingsPage } from './SettingsPage';
import { Shortcuts } from './Shortcuts';
import { Sidebar } from './Sidebar';

// Everything behind the lock screen, in a chunk of its own.
export function MainLayout() {
  const { page } = useAppStore();
  return (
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
  );
}
