import { useId } from 'preact/hooks';
import { chartBlock } from '../components/ChartFrame';
import { mutedLine } from '../styles';
import type { GoalStats } from '../types';

// Today's characters against the daily goal, and the runs of days that reached it; without a goal,
// where one is set.
export function GoalCard({ stats }: { stats: GoalStats }) {
  const heading = useId();
  const { goal, today, current_streak: current, longest_streak: longest } = stats;
  const reached = goal > 0 && today >= goal;
  const share = goal > 0 ? Math.min(100, Math.floor((today / goal) * 100)) : 0;
  return (
    <section aria-labelledby={heading} data-testid="goal-card" style={chartBlock}>
      <h2 id={heading} style={{ fontSize: '15px', fontWeight: 600, marginBottom: '12px' }}>
        每日目标
      </h2>
      {goal === 0 ? (
        <p style={mutedLine}>还没有设每日目标。可以在“设置 · 写作”里定一个每天想写的字数。</p>
      ) : (
        <>
          <div style={{ display: 'flex', alignItems: 'baseline', gap: '8px', marginBottom: '8px' }}>
            <span style={{ fontSize: '24px', fontWeight: 700 }}>{today}</span>
            <span style={mutedLine}>{`/ ${goal} 字${reached ? ' · 今天已达成 ✓' : ''}`}</span>
          </div>
          <div
            role="progressbar"
            aria-label="今天的字数"
            aria-valuemin={0}
            aria-valuemax={goal}
            aria-valuenow={Math.min(today, goal)}
            aria-valuetext={`${today} / ${goal} 字`}
            style={{ height: '8px', borderRadius: '4px', background: 'var(--border-light)', overflow: 'hidden' }}
          >
            <div style={{ width: `${share}%`, height: '100%', background: reached ? '#34c759' : 'var(--accent)' }} />
          </div>
          <p style={{ ...mutedLine, marginTop: '10px' }} data-testid="goal-streaks">
            {`连续达成 ${current} 天 · 最长 ${longest} 天`}
          </p>
        </>
      )}
    </section>
  );
}
