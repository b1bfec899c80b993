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
  alignItems: 'center',
  gap: '10px',
  padding: '10px 12px',
  borderRadius: '8px',
  marginBottom: '2px',
  cursor: 'pointer',
};

export function Sidebar() {
  const { page } = useAppStore();

  return (
    <aside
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
          color: 'var(--accent)',
        }}
      >
        <BookOpen size={22} />
        Inkmoss
      </div>
      <nav style={{ flex: 1, padding: '0 8px' }}>
        {NAV_ITEMS.map(({ key, label, Icon }) => {
          const active = key === page;
          return (
            <div
              key={key}
              role="button"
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
              {label}
            </div>
          );
        })}
      </nav>
      <div style={{ padding: '12px 8px', borderTop: '1px solid var(--border)' }}>
        <div
          role="button"
          onClick={lockNow}
          style={{ ...itemStyle, color: 'var(--text-secondary)' }}
        >
          <Lock size={18} />
          锁定
        </div>
      </div>
    </aside>
  );
}
