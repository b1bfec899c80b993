import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { GoalCard } from '../src/habits/GoalCard';
import { WritingSection, parseGoal } from '../src/habits/WritingSection';
import type { Habits } from '../src/types';
import { fakeHost, resetStore } from './fake_host';

const STORED: Habits = { daily_goal: 300, daily_question: true, reminder: true, reminder_time: '21:15' };

describe('写作', () => {
  beforeEach(resetStore);
  afterEach(cleanup);

  test.each([
    ['500', 500],
    [' 0 ', 0],
    ['100000', 100000],
    ['100001', undefined],
    ['-5', undefined],
    ['2.5', undefined],
    ['', undefined],
  ])('the goal %j', (text, goal) => {
    expect(parseGoal(text)).toBe(goal);
  });

  test('each change is kept at once with everything else as it was', async () => {
    const calls = fakeHost({ get_habits: async () => STORED, save_habits: async () => null });
    render(<WritingSection />);
    const question = await screen.findByRole('switch', { name: '每日一问' });
    expect(question.getAttribute('aria-checked')).toBe('true');
    fireEvent.click(question);
    await screen.findByText('已保存');
    expect(calls.at(-1)).toEqual({ cmd: 'save_habits', args: { habits: { ...STORED, daily_question: false } } });

    const goal = screen.getByTestId('daily-goal') as HTMLInputElement;
    expect(goal.value).toBe('300');
    fireEvent.input(goal, { target: { value: '12.5' } });
    fireEvent.change(goal);
    await screen.findByText('请输入 0 到 100000 之间的整数');
    expect(calls.filter((call) => call.cmd === 'save_habits')).toHaveLength(1);
    fireEvent.input(goal, { target: { value: '800' } });
    fireEvent.keyDown(goal, { key: 'Enter' });
    await waitFor(() =>
      expect(calls.at(-1)).toEqual({ cmd: 'save_habits', args: { habits: { ...STORED, daily_question: false, daily_goal: 800 } } }),
    );
  });
});

describe('每日提醒', () => {
  beforeEach(resetStore);
  afterEach(cleanup);

  test('the reminder, its time and starting at login are each kept at once', async () => {
    const calls = fakeHost({
      get_habits: async () => ({ ...STORED, reminder: false }),
      save_habits: async () => null,
      get_autostart: async () => ({ enabled: false }),
      set_autostart: async () => null,
    });
    render(<WritingSection />);
    const time = (await screen.findByLabelText('提醒时间')) as HTMLInputElement;
    expect(time.disabled).toBe(true);
    fireEvent.click(screen.getByRole('switch', { name: '每日提醒' }));
    await waitFor(() => expect(time.disabled).toBe(false));
    fireEvent.change(time, { target: { value: '07:45' } });
    await waitFor(() =>
      expect(calls.filter((call) => call.cmd === 'save_habits').map((call) => call.args)).toEqual([
        { habits: { ...STORED, reminder: true } },
        { habits: { ...STORED, reminder: true, reminder_time: '07:45' } },
      ]),
    );
    const atLogin = await screen.findByRole('switch', { name: '登录时在后台启动' });
    fireEvent.click(atLogin);
    await waitFor(() => expect(atLogin.getAttribute('aria-checked')).toBe('true'));
    expect(calls.find((call) => call.cmd === 'set_autostart')?.args).toEqual({ enabled: true });
  });

  test('where the window cannot start the app at login, the switch is not offered', async () => {
    fakeHost({ get_habits: async () => STORED, get_autostart: () => Promise.reject('Command get_autostart not found') });
    render(<WritingSection />);
    await screen.findByRole('switch', { name: '每日提醒' });
    expect(screen.queryByRole('switch', { name: '登录时在后台启动' })).toBeNull();
  });
});

describe('每日目标 on the dashboard', () => {
  afterEach(cleanup);

  test('shows today against the goal and the runs of days', () => {
    render(<GoalCard stats={{ goal: 500, today: 120, current_streak: 3, longest_streak: 12 }} />);
    const bar = screen.getByRole('progressbar', { name: '今天的字数' });
    expect(bar.getAttribute('aria-valuenow')).toBe('120');
    expect(bar.getAttribute('aria-valuetext')).toBe('120 / 500 字');
    expect(screen.getByTestId('goal-streaks').textContent).toBe('连续达成 3 天 · 最长 12 天');
    cleanup();
    render(<GoalCard stats={{ goal: 500, today: 650, current_streak: 4, longest_streak: 12 }} />);
    expect(screen.getByText('/ 500 字 · 今天已达成 ✓')).toBeTruthy();
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('500');
  });

  test('without a goal, says where one is set', () => {
    render(<GoalCard stats={{ goal: 0, today: 40, current_streak: 0, longest_streak: 0 }} />);
    expect(screen.getByText('还没有设每日目标。可以在“设置 · 写作”里定一个每天想写的字数。')).toBeTruthy();
    expect(screen.queryByRole('progressbar')).toBeNull();
  });
});
