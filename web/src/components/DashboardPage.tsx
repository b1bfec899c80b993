import type { ComponentChildren } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { heatmapWeeks, monthRange, monthOf, shiftMonth } from '../calendar';
import { getActivity, getDashboard, getGoalStats, getTagStats } from '../commands';
import { useSyncChanges } from '../sync_events';
import { localToday } from '../entry_form';
import { BookOpen, Calendar, FileText, Flame, type LucideIcon } from '../icons';
import { appStore } from '../store';
import { GoalCard } from '../habits/GoalCard';
import type { DashboardStats, DayActivity, GoalStats, TagStat } from '../types';
import { Heatmap } from './Heatmap';
import { MoodBars } from './MoodBars';
import { TopTags } from './TopTags';

const block = {
  padding: '16px',
  borderRadius: '12px',
  background: 'var(--bg-secondary)',
  border: '1px solid var(--border)',
};

function Card({ label, value, Icon, colour }: { label: string; value: number; Icon: LucideIcon; colour: string }) {
  return (
    <div style={block}>
      <div
        style={{
          display: 'flex',
          alignItems: 'center',
          gap: '8px',
          marginBottom: '8px',
          fontSize: '13px',
          color: 'var(--text-secondary)',
        }}
      >
        <Icon size={16} color={colour} />
        {label}
      </div>
      <div style={{ fontSize: '24px', fontWeight: 700 }}>{value}</div>
    </div>
  );
}

function Page({ children }: { children: ComponentChildren }) {
  return <div style={{ padding: '24px', height: '100%', overflowY: 'auto' }}>{children}</div>;
}

// The first day either chart draws: the heatmap's first Monday or the first of the month eleven
// months back, whichever is earlier.
function chartsStart(today: string): string {
  const heatmapStart = heatmapWeeks(today)[0][0] ?? today;
  const [monthsStart] = monthRange(shiftMonth(monthOf(today), -11));
  return heatmapStart < monthsStart ? heatmapStart : monthsStart;
}

export function DashboardPage() {
  const [stats, setStats] = useState<DashboardStats | undefined>();
  const [today] = useState(() => localToday());
  const [activity, setActivity] = useState<DayActivity[] | undefined>();
  const [tags, setTags] = useState<TagStat[] | undefined>();
  const [goal, setGoal] = useState<GoalStats | undefined>();

  // All four are asked at once, and again when a sync in the background changed the diary. A
  // failure leaves "加载中..." up, or its chart out, with no message.
  const load = () => {
    getDashboard().then(setStats, () => undefined);
    getActivity(chartsStart(today), today).then(setActivity, () => undefined);
    getTagStats().then(setTags, () => undefined);
    getGoalStats().then(setGoal, () => undefined);
  };
  useEffect(load, []);
  useSyncChanges(load);

  if (!stats) {
    return <div style={{ padding: '24px' }}>加载中...</div>;
  }
  return (
    <Page>
      <h1 style={{ fontSize: '20px', fontWeight: 700, marginBottom: '20px' }}>仪表盘</h1>
      <div
        style={{
          display: 'grid',
          // Four across in the window as it opens; fewer once text is made much larger.
          gridTemplateColumns: 'repeat(auto-fit, minmax(140px, 1fr))',
          gap: '16px',
          marginBottom: '24px',
        }}
      >
        <Card label="日记总数" value={stats.total_entries} Icon={BookOpen} colour="var(--accent)" />
        <Card label="本月" value={stats.this_month} Icon={Calendar} colour="#007aff" />
        <Card label="连续天数" value={stats.streak_days} Icon={Flame} colour="#ff9500" />
        <Card label="总字数" value={stats.total_words} Icon={FileText} colour="#34c759" />
      </div>
      {goal && <GoalCard stats={goal} />}
      <div style={{ ...block, marginTop: goal ? '16px' : 0 }}>
        <h2 style={{ fontSize: '15px', fontWeight: 600, marginBottom: '12px' }}>心情统计</h2>
        {stats.mood_stats.length === 0 ? (
          <div style={{ fontSize: '13px', color: 'var(--text-secondary)' }}>暂无数据</div>
        ) : (
          <div style={{ display: 'flex', gap: '24px', flexWrap: 'wrap' }}>
            {stats.mood_stats.map((stat) => (
              <div key={stat.mood} style={{ display: 'flex', flexDirection: 'column', alignItems: 'center' }}>
                <span style={{ fontSize: '32px' }}>{stat.mood}</span>
                <span style={{ fontSize: '13px', color: 'var(--text-secondary)', marginTop: '4px' }}>
                  {stat.count} 篇
                </span>
              </div>
            ))}
          </div>
        )}
      </div>
      {activity && <Heatmap days={new Map(activity.map((day) => [day.date, day]))} today={today} />}
      {activity && <MoodBars days={activity} today={today} />}
      {tags && <TopTags tags={tags} onChoose={(tag) => appStore.requestDiary({ search: tag })} />}
    </Page>
  );
}
