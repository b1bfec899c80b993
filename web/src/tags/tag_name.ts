// What a tag may be called, as the diary splits and trims its tags: a name that is blank or holds
// the comma between tags would become no tag, or two.
export function tagNameProblem(name: string): string | undefined {
  const trimmed = name.trim();
  if (trimmed === '') {
    return '标签名不能为空';
  }
  if (trimmed.includes(',')) {
    return '标签名不能包含英文逗号';
  }
  return undefined;
}
