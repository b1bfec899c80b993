import { BookOpen, LayoutDashboard, Lock, Settings, type LucideIcon } from '../icons';
import { lockNow } from '../session';
import { appStore, useAppStore } from '../store';
import type { Page } from '../types';

interface NavItem {
  key: Page;
  label: string;
  Icon: LucideIcon;
}

const NAV_ITEMS: NavItem[] = [
  { key: 'dashboard', label: '仪表盘', Icon: LayoutDashboard },
  { key: 'diary', label: '日记', Icon: BookOpen },
  { key: 'settings', label: '设置', Icon: Settings },
];

const itemStyle = {
  display: 'flex',
  width: '100%',
  border: 'none',
  textAlign: 'left',
  alignItems: 'center',
  gap: '10px',
  padding: '10px 12px',
  borderRadius: '8px',
  marginBottom: '2px',
  cursor: 'pointer',
} as const;

export function Sidebar() {
  const { page } = useAppStore();

  return (
    <aside
      class="sidebar"
      style={{
        width: '200px',
        flexShrink: 0,
        display: 'flex',
        flexDirection: 'column',
        borderRight: '1px solid var(--border)',
        background: 'var(--bg-secondary)',
      }}
    >
      <div
        style={{
          display: 'flex',
          alignItems: 'center',
          gap: '8px',
          padding: '20px 16px',
          fontWeight: 700,
          fontSize: '18px',
          color: 'var(--accent-text)',
        }}
      >
        <BookOpen size={22} />
        <span class="sidebar-label">Inkmoss</span>
      </div>
      <nav aria-label="页面" style={{ flex: 1, padding: '0 8px' }}>
        {NAV_ITEMS.map(({ key, label, Icon }) => {
          const active = key === page;
          return (
            <button
              type="button"
              key={key}
              aria-current={active ? 'page' : undefined}
              onClick={() => appStore.setPage(key)}
              style={{
                ...itemStyle,
                background: active ? 'var(--accent)' : 'transparent',
                color: active ? '#fff' : 'var(--text-primary)',
                fontWeight: active ? 600 : 400,
              }}
            >
              <Icon size={18} />
              <span class="sidebar-label">{label}</span>
            </button>
          );
        })}
      </nav>
      <div style={{ padding: '12px 8px', borderTop: '1px solid var(--border)' }}>
        <button
          type="button"
          aria-keyshortcuts="Control+L"
          onClick={lockNow}
          style={{ ...itemStyle, background: 'transparent', color: 'var(--text-secondary)' }}
        >
          <Lock size={18} />
          <span class="sidebar-label">锁定</span>
        </button>
      </div>
    </aside>
  );
}
