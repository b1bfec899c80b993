import { useEffect, useRef, useState } from 'preact/hooks';
import { useSyncChanges } from '../sync_events';
import {
  createEntry,
  deleteEntry,
  getEntries,
  getHabits,
  getOnThisDay,
  getTemplates,
  searchEntries,
  updateEntry,
} from '../commands';
import { dateText, monthOf, type Month } from '../calendar';
import { buildRequest, formOf, localToday, newEntryForm, type EntryForm } from '../entry_form';
import { CalendarDays, Plus, Search } from '../icons';
import { useMonthActivity } from '../month_activity';
import { appStore, reportError, useAppStore } from '../store';
import { filledFrom } from '../templates/filled_from';
import type { DiaryEntry, EntryTemplate, UpdateDiaryRequest } from '../types';
import { ConfirmDialog } from './ConfirmDialog';
import { EntryEditor } from './EntryEditor';
import { EntryList } from './EntryList';
import { EntryView } from './EntryView';
import { MonthCalendar } from './MonthCalendar';
import { OnThisDay } from './OnThisDay';
import { printEntry } from '../print/lazy';
import { questionOf } from '../question/daily_question';

interface Editor {
  form: EntryForm;
  editing?: DiaryEntry;
}

export function DiaryPage() {
  const [entries, setEntries] = useState<DiaryEntry[]>([]);
  const [keyword, setKeyword] = useState('');
  const [selected, setSelected] = useState<DiaryEntry | undefined>();
  const [editor, setEditor] = useState<Editor | undefined>(() => appStore.takeDraft());
  const [deleting, setDeleting] = useState<DiaryEntry | undefined>();
  const { diaryRequest } = useAppStore();
  const [today] = useState(() => localToday());
  const [calendarShown, setCalendarShown] = useState(false);
  const [month, setMonth] = useState<Month>(() => monthOf(today));
  const [day, setDay] = useState<string | undefined>();
  const [onThisDay, setOnThisDay] = useState<DiaryEntry[]>([]);
  // Counts the changes this page made to the diary: what it shows of the whole diary beside the
  // list (the calendar's marks, 那年今日) is read again after each, and not after a search.
  const [revision, setRevision] = useState(0);
  const activity = useMonthActivity(month, calendarShown, revision);
  const searchBox = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);

  const print = (entry: DiaryEntry) => printEntry(entry).catch(reportError);

  // Whether a new entry offers the day's question; none until the diary says so.
  const [askDaily, setAskDaily] = useState(false);
  useEffect(() => {
    getHabits().then((habits) => setAskDaily(habits.daily_question), () => undefined);
  }, []);
  const questionDay = editor && !editor.editing && askDaily ? editor.form.date || today : undefined;
  const [question, setQuestion] = useState<string | undefined>();
  useEffect(() => {
    let wanted = true;
    setQuestion(undefined);
    if (questionDay) {
      questionOf(questionDay).then((found) => wanted && setQuestion(found), () => undefined);
    }
    return () => {
      wanted = false;
    };
  }, [questionDay]);

  // The diary's templates, for a new entry; the default one fills it from the start. A new entry
  // asked for before they are in (Ctrl+N on another page) waits for them.
  const [templates, setTemplates] = useState<EntryTemplate[] | undefined>();
  const templatesRead = useRef<Promise<EntryTemplate[]>>();
  const readTemplates = () => {
    templatesRead.current ??= getTemplates().catch(() => []);
    return templatesRead.current;
  };
  useEffect(() => {
    readTemplates().then(setTemplates);
  }, []);
  const startNewEntry = async () => {
    const form = newEntryForm(appStore.snapshot.defaultMood);
    const start = (templates ?? (await readTemplates())).find((template) => template.is_default);
    setEditor({ form: start ? { ...form, ...filledFrom(start, new Date()) } : form });
  };

  // Only the newest request may fill the list, so that an answer that comes late cannot replace
  // a later one.
  const latestList = useRef(0);
  const show = (list: Promise<DiaryEntry[]>) => {
    latestList.current += 1;
    const request = latestList.current;
    list.then((found) => request === latestList.current && setEntries(found), reportError);
  };
  const load = () => show(getEntries());
  useEffect(load, []);

  // Ctrl+N and Ctrl+F, pressed anywhere in the main layout, a tag chosen on the dashboard and the
  // daily reminder land here. An entry being written (or kept through a lock) stays as it is: a
  // new one never takes its place.
  useEffect(() => {
    const request = diaryRequest && appStore.takeDiaryRequest();
    if (request === 'new-entry') {
      if (!editor) {
        void startNewEntry();
      }
    } else if (request === 'print') {
      if (selected && !editor) {
        print(selected);
      }
    } else if (request === 'find') {
      searchBox.current?.focus();
      searchBox.current?.select();
    } else if (request) {
      setKeyword(request.search);
      setCalendarShown(false);
      show(searchEntries(request.search));
    }
  }, [diaryRequest]);

  // The control that opened a dialog may be gone once the diary has changed (the entry's own
  // buttons go with its selection); keyboard focus then goes to the list rather than nowhere.
  const keepFocusInPage = () =>
    setTimeout(() => {
      if (document.activeElement === document.body || document.activeElement === null) {
        // An empty list takes no focus; the search box is the next place to start from.
        const target = list.current?.tabIndex === 0 ? list.current : searchBox.current;
        target?.focus();
      }
    }, 0);

  // An editor still open when the page leaves the screen (the app locked itself) is kept in
  // memory and opens again after the next unlock.
  const openEditor = useRef(editor);
  openEditor.current = editor;
  useEffect(
    () => () => {
      if (openEditor.current) {
        appStore.keepDraft(openEditor.current);
      }
    },
    [],
  );

  // A failure shows none.
  useEffect(() => {
    getOnThisDay(today).then(setOnThisDay, () => setOnThisDay([]));
  }, [revision]);

  const reloadChanged = () => {
    setRevision((current) => current + 1);
    load();
  };
  // Another computer's changes, brought in by a sync in the background. The entry on show is
  // taken from the new list, or closed when it is gone.
  const followSync = useRef(false);
  useSyncChanges(() => {
    followSync.current = true;
    reloadChanged();
  });
  useEffect(() => {
    if (followSync.current) {
      followSync.current = false;
      setSelected((current) => current && entries.find((entry) => entry.id === current.id));
    }
  }, [entries]);

  // In the calendar the list holds the chosen day, or the whole month shown.
  const monthPrefix = dateText(month.year, month.month, 1).slice(0, 8);
  const listed = !calendarShown
    ? entries
    : entries.filter((entry) => (day ? entry.date === day : entry.date.startsWith(monthPrefix)));

  // The calendar's marks count the whole diary, so it shows with the whole list: a search closes
  // it, and opening it ends the search.
  const toggleCalendar = () => {
    if (!calendarShown && keyword !== '') {
      setKeyword('');
      load();
    }
    setCalendarShown(!calendarShown);
  };

  const search = () => {
    setCalendarShown(false);
    if (keyword === '') {
      load();
    } else {
      show(searchEntries(keyword));
    }
  };

  // One save at a time: a second press of 保存 or Ctrl+Enter before the answer would write the
  // entry twice.
  const saving = useRef(false);
  const save = () => {
    if (!editor || saving.current) {
      return;
    }
    if (!editor.form.title) {
      appStore.setError('请输入标题');
      return;
    }
    const request = buildRequest(editor.form, editor.editing);
    saving.current = true;
    const sent = editor.editing
      ? updateEntry(request as UpdateDiaryRequest)
      : createEntry(request);
    sent
      .then(() => {
        setEditor(undefined);
        reloadChanged();
        setSelected(undefined);
        keepFocusInPage();
      }, reportError)
      .finally(() => {
        saving.current = false;
      });
  };

  const remove = (entry: DiaryEntry) => {
    setDeleting(undefined);
    deleteEntry(entry.id).then(() => {
      setSelected((current) => (current?.id === entry.id ? undefined : current));
      reloadChanged();
      keepFocusInPage();
    }, reportError);
  };

  return (
    <div style={{ display: 'flex', height: '100%' }}>
      <div
        style={{
          // Narrower only when larger text leaves the entry too little room.
          width: 'min(300px, 45%)',
          flexShrink: 0,
          display: 'flex',
          flexDirection: 'column',
          borderRight: '1px solid var(--border)',
          overflow: 'hidden',
        }}
      >
        <div style={{ display: 'flex', gap: '8px', padding: '16px 12px' }}>
          <div style={{ position: 'relative', flex: 1 }}>
            <span
              style={{
                position: 'absolute',
                left: '8px',
                top: '50%',
                transform: 'translateY(-50%)',
                display: 'flex',
                color: 'var(--text-secondary)',
              }}
            >
              <Search size={14} />
            </span>
            <input
              ref={searchBox}
              placeholder="搜索..."
              aria-label="搜索日记"
              aria-keyshortcuts="Control+F"
              value={keyword}
              onInput={(event) => setKeyword(event.currentTarget.value)}
              onKeyDown={(event) => event.key === 'Enter' && search()}
              style={{
                width: '100%',
                padding: '8px 8px 8px 28px',
                borderRadius: '8px',
                border: '1px solid var(--control-border)',
                background: 'var(--bg-secondary)',
                color: 'var(--text-primary)',
                fontSize: '13px',
              }}
            />
          </div>
          <button
            type="button"
            aria-label="日历"
            aria-pressed={calendarShown}
            onClick={toggleCalendar}
            style={{
              padding: '8px 10px',
              borderRadius: '8px',
              border: '1px solid var(--control-border)',
              background: calendarShown ? 'var(--accent)' : 'var(--bg-secondary)',
              cursor: 'pointer',
              display: 'flex',
              color: calendarShown ? '#fff' : 'var(--text-primary)',
            }}
          >
            <CalendarDays size={16} />
          </button>
          <button
            type="button"
            aria-label="写日记"
            aria-keyshortcuts="Control+N"
            onClick={() => void startNewEntry()}
            style={{
              padding: '8px 10px',
              borderRadius: '8px',
              border: 'none',
              background: 'var(--accent)',
              cursor: 'pointer',
              display: 'flex',
              color: '#fff',
            }}
          >
            <Plus size={16} />
          </button>
        </div>
        {calendarShown && (
          <MonthCalendar
            month={month}
            today={today}
            selected={day}
            activity={activity}
            onMonth={(shown) => {
              setMonth(shown);
              setDay(undefined);
            }}
            onSelect={setDay}
          />
        )}
        <EntryList entries={listed} selectedId={selected?.id} onSelect={setSelected} listRef={list} />
      </div>
      <div style={{ flex: 1, overflowY: 'auto', padding: '24px' }}>
        {selected ? (
          <EntryView
            entry={selected}
            onEdit={() => setEditor({ form: formOf(selected), editing: selected })}
            onPrint={() => print(selected)}
            onDelete={() => setDeleting(selected)}
          />
        ) : (
          <div
            style={{
              minHeight: '100%',
              display: 'flex',
              flexDirection: 'column',
              alignItems: 'center',
              justifyContent: 'center',
              color: 'var(--text-secondary)',
            }}
          >
            选择一篇日记查看，或点击 + 创建新日记
            <OnThisDay entries={onThisDay} onOpen={setSelected} />
          </div>
        )}
      </div>
      {editor && (
        <EntryEditor
          title={editor.editing ? '编辑日记' : '写日记'}
          form={editor.form}
          question={question}
          templates={editor.editing ? [] : (templates ?? [])}
          onChange={(form) => setEditor({ ...editor, form })}
          onSave={save}
          onClose={() => setEditor(undefined)}
        />
      )}
      {deleting && (
        <ConfirmDialog
          title="删除这篇日记？"
          text="删除后无法恢复。"
          confirmLabel="删除"
          onConfirm={() => remove(deleting)}
          onCancel={() => setDeleting(undefined)}
        />
      )}
    </div>
  );
}
