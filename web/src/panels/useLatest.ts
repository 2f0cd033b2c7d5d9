// The newest value of a prop, for effects that must not run again just because the parent made
// a new function object.
import { useRef } from 'react';

export function useLatest<T>(value: T): { readonly current: T } {
  const ref = useRef(value);
  ref.current = value;
  return ref;
}
