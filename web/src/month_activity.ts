import { useEffect, useState } from 'preact/hooks';
import type { Month } from './calendar';
import { monthRange } from './calendar';
import { getActivity } from './commands';
import type { DayActivity } from './types';

// The days of `month` that have entries, asked again whenever `revision` changes (the diary
// changed); none while `wanted` is false. A failure leaves the month without marks.
export function useMonthActivity(month: Month, wanted: boolean, revision: number): Map<string, DayActivity> {
  const [days, setDays] = useState(new Map<string, DayActivity>());
  useEffect(() => {
    if (!wanted) {
      return undefined;
    }
    let current = true;
    const [from, to] = monthRange(month);
    getActivity(from, to).then(
      (activity) => current && setDays(new Map(activity.map((day) => [day.date, day]))),
      () => current && setDays(new Map()),
    );
    return () => {
      current = false;
    };
  }, [month.year, month.month, wanted, revision]);
  return days;
}
