import { appStore, useAppStore } from '../store';

export function ErrorToast() {
  const { error } = useAppStore();
  if (error === '') {
    return null;
  }
  return (
    <div
      role="alert"
      onClick={() => appStore.setError('')}
      style={{
        position: 'fixed',
        top: '12px',
        right: '12px',
        padding: '10px 18px',
        borderRadius: '8px',
        background: '#ff3b30',
        color: '#fff',
        fontSize: '13px',
        cursor: 'pointer',
        zIndex: 999,
      }}
    >
      {error}
    </div>
  );
}
