import { appStore, useAppStore } from '../store';

// Fields that an error is about point at the toast for their description.
export const ERROR_TOAST_ID = 'error-toast';

export function ErrorToast() {
  const { error } = useAppStore();
  if (error === '') {
    return null;
  }
  return (
    <div
      id={ERROR_TOAST_ID}
      role="alert"
      onClick={() => appStore.setError('')}
      style={{
        position: 'fixed',
        top: '12px',
        right: '12px',
        padding: '10px 18px',
        borderRadius: '8px',
        background: 'var(--danger-fill)',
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
