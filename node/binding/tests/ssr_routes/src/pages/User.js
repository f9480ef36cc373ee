import { useLoader as load } from '@app/runtime';

export function User(id) {
  return load(function fetchUser() {
    return { id };
  });
}
