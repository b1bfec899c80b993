import { useEffect, useRef, useState } from 'preact/hooks';
import { accentButton, mutedLine, plainWideButton, settingsField } from '../styles';
import type { ChosenFolder } from '../types';

interface Props {
  chosen: ChosenFolder;
  busy: boolean;
  onStart: (password: string) => void;
  onCancel: () => void;
}

// The sync password for a chosen folder: a new one for a folder this computer starts, or the one
// another computer started it with.
export function SyncSetup({ chosen, busy, onStart, onCancel }: Props) {
  const [password, setPassword] = useState('');
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => field.current?.focus(), []);

  const submit = (event: Event) => {
    event.preventDefault();
    if (password !== '' && !busy) {
      onStart(password);
    }
  };

  return (
    <form onSubmit={submit} style={{ display: 'flex', flexDirection: 'column', gap: '10px' }}>
      <div style={{ fontSize: '14px', overflowWrap: 'anywhere' }} data-testid="sync-chosen">
        {chosen.folder}
      </div>
      <p id="sync-setup-hint" style={{ ...mutedLine, margin: 0 }}>
        {chosen.started
          ? '这个文件夹里已有其他电脑的同步数据。输入当时设置的同步密码，两边的日记会合并在一起。'
          : '设置一个同步密码，其他电脑加入时需要输入它。可以使用主密码。'}
      </p>
      <label style={{ display: 'flex', flexDirection: 'column', gap: '6px' }}>
        <span style={mutedLine}>同步密码</span>
        <input
          ref={field}
          type="password"
          autocomplete="off"
          aria-describedby="sync-setup-hint"
          data-testid="sync-password"
          value={password}
          onInput={(event) => setPassword(event.currentTarget.value)}
          style={settingsField}
        />
      </label>
      <div style={{ display: 'flex', gap: '10px' }}>
        <button type="button" onClick={onCancel} style={{ ...plainWideButton, flex: 1 }}>
          取消
        </button>
        <button
          type="submit"
          data-testid="sync-start"
          aria-busy={busy}
          disabled={password === ''}
          style={{ ...accentButton, flex: 1, fontSize: '14px', opacity: password === '' || busy ? 0.6 : 1 }}
        >
          {chosen.started ? '加入同步' : '开始同步'}
        </button>
      </div>
    </form>
  );
}
