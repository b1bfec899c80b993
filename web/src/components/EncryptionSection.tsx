import { useEffect, useRef, useState } from 'preact/hooks';
import { getEncryption, setEncryption } from '../commands';
import { reportError } from '../store';
import { mutedLine } from '../styles';
import { ConfirmDialog } from './ConfirmDialog';
import { SwitchRow } from './Switch';
import { Overlay, dialogBox } from './Overlay';

const HEADING = 'encryption-heading';

// What each way of the switch asks first, and what the page says while the back end works.
const CHANGES = {
  on: {
    title: '加密日记内容？',
    text:
      '加密后，没有主密码就无法读取日记，忘记主密码将无法恢复。' +
      '现有的备份会一并加密；用以前的主密码做的备份无法加密，会被删除。',
    confirm: '加密',
    progress: '正在加密日记…',
  },
  off: {
    title: '关闭加密？',
    text: '日记内容将改为不加密保存，能读取这个文件的人都能看到。已加密的备份保持不变。',
    confirm: '关闭加密',
    progress: '正在解除加密…',
  },
} as const;

interface Props {
  // Called once the diary has changed form, since switching on may have removed backups.
  onChanged: () => void;
}

// The settings page's "加密存储" part: whether the diary's entries are kept encrypted under the
// master password's key, and the switch that changes it after asking.
export function EncryptionSection({ onChanged }: Props) {
  // Unknown until the diary answers, and then undefined if it could not.
  const [enabled, setEnabled] = useState<boolean | undefined | 'unknown'>('unknown');
  const [asking, setAsking] = useState(false);
  const [working, setWorking] = useState(false);

  const refresh = () =>
    getEncryption().then(
      (state) => setEnabled(state.enabled),
      () => setEnabled(undefined),
    );

  useEffect(() => {
    refresh();
  }, []);

  const change = (target: boolean) => {
    setAsking(false);
    setWorking(true);
    setEncryption(target)
      .then(() => {
        setEnabled(target);
        onChanged();
      }, reportError)
      .finally(() => {
        setWorking(false);
        refresh();
      });
  };

  // Nothing is drawn until the state is known, so that no state but the diary's ever shows.
  if (enabled === 'unknown') {
    return null;
  }
  const wording = CHANGES[enabled ? 'off' : 'on'];
  return (
    <section aria-labelledby={HEADING} style={{ display: 'flex', flexDirection: 'column', gap: '10px' }}>
      <h3 id={HEADING} style={{ ...mutedLine, fontWeight: 400 }}>
        加密存储
      </h3>
      <SwitchRow
        title="加密日记内容"
        detail={
          enabled === undefined
            ? '无法读取加密状态'
            : enabled
              ? '已加密：标题、内容、心情、天气和标签只能用主密码打开。'
              : '未加密：能读取数据文件的人可以看到日记内容。'
        }
        on={enabled === true}
        disabled={enabled === undefined || working}
        testId="encryption-switch"
        onToggle={() => setAsking(true)}
      />
      {asking && (
        <ConfirmDialog
          title={wording.title}
          text={wording.text}
          confirmLabel={wording.confirm}
          onConfirm={() => change(!enabled)}
          onCancel={() => setAsking(false)}
        />
      )}
      {working && <Progress text={wording.progress} />}
    </section>
  );
}

// Covers the window while the back end rewrites the diary, and keeps every key from reaching
// the page behind it: nothing else may change the diary meanwhile.
function Progress({ text }: { text: string }) {
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const opener = document.activeElement;
    box.current?.focus();
    const swallow = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopPropagation();
    };
    window.addEventListener('keydown', swallow, true);
    return () => {
      window.removeEventListener('keydown', swallow, true);
      if (opener instanceof HTMLElement && opener.isConnected) {
        opener.focus();
      }
    };
  }, []);

  return (
    <Overlay layer={300}>
      <div
        ref={box}
        tabIndex={-1}
        role="alertdialog"
        aria-modal="true"
        aria-label={text}
        aria-busy="true"
        data-testid="encryption-progress"
        style={{ ...dialogBox, width: '320px', boxShadow: 'var(--shadow-lg)', outline: 'none' }}
      >
        <p style={{ fontSize: '15px', fontWeight: 600, marginBottom: '6px' }}>{text}</p>
        <p style={{ ...mutedLine, marginBottom: '14px' }}>日记较大时需要一些时间，请不要关闭应用。</p>
        <div
          role="progressbar"
          aria-label={text}
          style={{ height: '6px', borderRadius: '3px', background: 'var(--bg-secondary)', overflow: 'hidden' }}
        >
          <div class="progress-sweep" />
        </div>
      </div>
    </Overlay>
  );
}
