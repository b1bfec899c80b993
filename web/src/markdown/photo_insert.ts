// Photos put into the text being written: from the window's chooser, or pasted or dropped as
// files. Each is kept by the back end first, then referred to at the cursor as `![](media:<id>)`
// on a line of its own, the cursor after it, so that the next photo or word follows it; the
// description goes between the brackets.
import { addPhoto, choosePhoto } from '../commands';
import { reportError } from '../store';
import { insertAtSelection } from './text_edit';

// The formats a photo may come in, as a browser names a file's type.
const photoTypes = new Set(['image/jpeg', 'image/png', 'image/webp', 'image/heic', 'image/heif', 'image/gif']);

export function photoFiles(files: FileList | null | undefined): File[] {
  return Array.from(files ?? []).filter((file) => photoTypes.has(file.type));
}

function referTo(field: HTMLTextAreaElement, id: string): void {
  const before = field.value.slice(0, field.selectionStart);
  const after = field.value.slice(field.selectionEnd);
  const opening = before === '' || before.endsWith('\n') ? '' : '\n';
  const closing = after === '' || after.startsWith('\n') ? '' : '\n';
  const reference = `![](media:${id})`;
  const end = field.selectionStart + opening.length + reference.length;
  insertAtSelection(field, `${opening}${reference}${closing}`);
  field.setSelectionRange(end, end);
}

// The file's bytes as Base64, as `add_photo` takes them.
function base64Of(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result).replace(/^data:[^,]*,/, ''));
    reader.onerror = () => reject(new Error('无法读取文件'));
    reader.readAsDataURL(file);
  });
}

export async function insertChosenPhoto(field: HTMLTextAreaElement): Promise<void> {
  try {
    const chosen = await choosePhoto();
    if (chosen) {
      const photo = await addPhoto({ path: chosen.path });
      referTo(field, photo.id);
    }
  } catch (reason) {
    reportError(reason);
  }
}

// One after another, in the order given, so that they appear in that order.
export async function insertPhotoFiles(field: HTMLTextAreaElement, files: File[]): Promise<void> {
  for (const file of files) {
    try {
      const photo = await addPhoto({ data: await base64Of(file) });
      referTo(field, photo.id);
    } catch (reason) {
      reportError(reason);
    }
  }
}
