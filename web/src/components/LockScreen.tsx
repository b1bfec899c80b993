import { useEffect, useRef, useState } from 'preact/hooks';
import { setupMasterPassword, unlock } from '../commands';
import { BookOpen, Eye, EyeOff } from '../icons';
import { openMainLayout } from '../session';
import { accentButton, iconButton } from '../styles';
import { appStore, reportError, useAppStore } from '../store';
import { ERROR_TOAST_ID } from './ErrorToast';

const fieldStyle = {
  width: '100%',
  padding: '12px',
  borderRadius: '8px',
  border: '1px solid var(--control-border)',
  background: 'var(--bg-secondary)',
  color: 'var(--text-primary)',
  fontSize: '15px',
  boxSizing: 'border-box',
} as const;

export function LockScreen() {
  const { view, error } = useAppStore();
  const setup = view === 'setup';
  const [password, setPassword] = useState('');
  const [confirm, setConfirm] = useState('');
  const [revealed, setRevealed] = useState(false);
  const [busy, setBusy] = useState(false);
  const passwordField = useRef<HTMLInputElement>(null);

  // The attribute alone focuses the field only when the window first opens, not after a lock.
  // When the screen was drawn from markup before its script ran, what was typed there is kept.
  useEffect(() => {
    const field = passwordField.current;
    field?.focus();
    if (field && field.value !== '') {
      setPassword(field.value);
    }
  }, []);

  const submit = () => {
    if (busy || password === '') {
      return;
    }
    if (setup && password !== confirm) {
      appStore.setError('两次密码不一致');
      return;
    }
    setBusy(true);
    (setup ? setupMasterPassword(password) : unlock(password))
      .then(
        openMainLayout,
        reportError,
      )
      .finally(() => setBusy(false));
  };

  const onKeyDown = (submitsHere: boolean) => (event: KeyboardEvent) => {
    if (event.key === 'Enter' && submitsHere) {
      submit();
    }
  };

  const type = revealed ? 'text' : 'password';
  // While an error shows, the password fields are marked wrong and described by it.
  const errorLink = error === '' ? {} : { 'aria-invalid': true, 'aria-describedby': ERROR_TOAST_ID };
  const ToggleIcon = revealed ? EyeOff : Eye;

  return (
    // Centred by its own margins rather than the box's alignment, so that text made larger
    // scrolls from the top instead of being cut off above and below.
    <main
      style={{
        height: '100vh',
        display: 'flex',
        overflowY: 'auto',
        padding: '24px',
        background: 'var(--bg-primary)',
      }}
    >
      <div
        style={{
          margin: 'auto',
          width: '320px',
          maxWidth: '100%',
          display: 'flex',
          flexDirection: 'column',
          alignItems: 'center',
          gap: '24px',
        }}
      >
        <div
          style={{
            width: '64px',
            height: '64px',
            borderRadius: '16px',
            background: 'var(--accent)',
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
          }}
        >
          <BookOpen size={32} color="#fff" />
        </div>
        <h1 style={{ fontSize: '24px', fontWeight: 700 }}>Inkmoss</h1>
        <p style={{ fontSize: '14px', color: 'var(--text-secondary)' }}>
          {setup ? '设置主密码以保护数据' : '输入主密码解锁'}
        </p>
        <div style={{ position: 'relative', width: '100%' }}>
          <input
            type={type}
            placeholder="主密码"
            aria-label="主密码"
            {...errorLink}
            value={password}
            ref={passwordField}
            autoFocus
            onInput={(event) => setPassword(event.currentTarget.value)}
            onKeyDown={onKeyDown(!setup)}
            style={{ ...fieldStyle, paddingRight: '40px' }}
          />
          <button
            type="button"
            aria-label={revealed ? '隐藏密码' : '显示密码'}
            aria-pressed={revealed}
            onClick={() => setRevealed(!revealed)}
            style={{
              ...iconButton,
              position: 'absolute',
              right: '12px',
              top: '50%',
              transform: 'translateY(-50%)',
              color: 'var(--text-secondary)',
            }}
          >
            <ToggleIcon size={18} />
          </button>
        </div>
        {setup && (
          <input
            type={type}
            placeholder="确认密码"
            aria-label="确认密码"
            {...errorLink}
            value={confirm}
            onInput={(event) => setConfirm(event.currentTarget.value)}
            onKeyDown={onKeyDown(true)}
            style={fieldStyle}
          />
        )}
        <button
          type="button"
          disabled={busy}
          onClick={submit}
          style={{ ...accentButton, opacity: busy ? 0.6 : 1 }}
        >
          {busy ? '处理中...' : setup ? '创建密码' : '解锁'}
        </button>
      </div>
    </main>
  );
}
