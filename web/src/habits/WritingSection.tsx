import { useEffect, useState } from 'preact/hooks';
import { getAutostart, getHabits, saveHabits, setAutostart } from '../commands';
import { SwitchRow } from '../components/Switch';
import { SAVED_DISPLAY_MS, useFleeting } from '../fleeting';
import { reportError } from '../store';
import { mutedLine, settingsField } from '../styles';
import type { Habits } from '../types';

// The most characters a day's goal may ask for, as the diary keeps it.
export const LARGEST_DAILY_GOAL = 100000;

// A typed goal as the diary keeps it: whole characters from 0 (no goal) up; none when it is not one.
export function parseGoal(text: string): number | undefined {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) {
    return undefined;
  }
  const goal = Number(trimmed);
  return goal <= LARGEST_DAILY_GOAL ? goal : undefined;
}

// The settings page's "写作": the question for the day, the daily reminder, starting at login and
// the daily goal, each kept as soon as it changes.
export function WritingSection() {
  const [habits, setHabits] = useState<Habits | undefined>(undefined);
  const [goalText, setGoalText] = useState('');
  const [saved, showSaved] = useFleeting<boolean>(SAVED_DISPLAY_MS);
  // Whether the app starts hidden at login; none where the window cannot say.
  const [atLogin, setAtLogin] = useState<boolean | undefined>(undefined);

  useEffect(() => {
    getHabits().then((read) => {
      setHabits(read);
      setGoalText(String(read.daily_goal));
    }, reportError);
    getAutostart().then(({ enabled }) => setAtLogin(enabled), () => undefined);
  }, []);

  if (!habits) {
    return null;
  }
  const keep = (changed: Habits) => {
    setHabits(changed);
    saveHabits(changed).then(() => showSaved(true), reportError);
  };
  const goal = parseGoal(goalText);
  const commitGoal = () => {
    if (goal !== undefined && goal !== habits.daily_goal) {
      keep({ ...habits, daily_goal: goal });
    }
  };

  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: '16px' }}>
      <SwitchRow
        title="每日一问"
        detail="不知道写什么时，空白的新日记里会有一个小问题。"
        on={habits.daily_question}
        testId="daily-question-switch"
        onToggle={() => keep({ ...habits, daily_question: !habits.daily_question })}
      />
      <SwitchRow
        title="每日提醒"
        detail="到了这个时间、当天还没写日记时，桌面会提醒你（不显示日记内容）。"
        on={habits.reminder}
        testId="reminder-switch"
        onToggle={() => keep({ ...habits, reminder: !habits.reminder })}
      >
        <input
          type="time"
          aria-label="提醒时间"
          data-testid="reminder-time"
          value={habits.reminder_time}
          disabled={!habits.reminder}
          onChange={(event) => {
            const time = event.currentTarget.value;
            if (/^\d\d:\d\d$/.test(time) && time !== habits.reminder_time) {
              keep({ ...habits, reminder_time: time });
            }
          }}
          style={{ ...settingsField, width: 'auto', opacity: habits.reminder ? 1 : 0.6 }}
        />
      </SwitchRow>
      {atLogin !== undefined && (
        <SwitchRow
          title="登录时在后台启动"
          detail="关闭窗口后也能收到提醒：登录时悄悄启动，不打开窗口。"
          on={atLogin}
          testId="start-at-login-switch"
          onToggle={() =>
            setAutostart(!atLogin).then(() => {
              setAtLogin(!atLogin);
              showSaved(true);
            }, reportError)
          }
        />
      )}
      <label>
        <div style={{ ...mutedLine, marginBottom: '6px' }}>每日目标（字）</div>
        <input
          type="number"
          min={0}
          max={LARGEST_DAILY_GOAL}
          step={50}
          inputMode="numeric"
          data-testid="daily-goal"
          value={goalText}
          aria-describedby="daily-goal-hint"
          aria-invalid={goal === undefined}
          onInput={(event) => setGoalText(event.currentTarget.value)}
          onChange={commitGoal}
          onKeyDown={(event) => event.key === 'Enter' && commitGoal()}
          style={settingsField}
        />
      </label>
      <p
        id="daily-goal-hint"
        style={{ ...mutedLine, marginTop: '-8px', color: goal === undefined ? 'var(--danger-text)' : 'var(--text-secondary)' }}
      >
        {goal === undefined
          ? `请输入 0 到 ${LARGEST_DAILY_GOAL} 之间的整数`
          : '每天想写的字数，按字计算，与仪表盘的总字数一样；0 表示不设目标。'}
      </p>
      <div role="status" aria-live="polite" data-testid="writing-status" style={mutedLine}>
        {saved ? '已保存' : ''}
      </div>
    </div>
  );
}
