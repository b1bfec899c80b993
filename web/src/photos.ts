// How an entry's text refers to a photo of the diary, `media:<id>`, and where the window serves
// it: the id is looked up there, never read as a path.
const idForm = '[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}';

export const photoReference = new RegExp(`^media:(${idForm})$`);

const anyReference = new RegExp(`media:(${idForm})`);

export const photoAddress = (id: string, thumbnail = false) => `/media/${id}${thumbnail ? '?thumb' : ''}`;

// The first photo an entry's text refers to, if any.
export function firstPhoto(content: string): string | undefined {
  return content.includes('media:') ? anyReference.exec(content)?.[1] : undefined;
}
