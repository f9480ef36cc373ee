// A small TypeScript + JSX module: types, a generic hook, a component.
import { useState, type ReactNode } from "react";

export interface Todo {
  id: number;
  title: string;
  done?: boolean;
}

type Filter = "all" | "open" | "done";

function useList<T extends { id: number }>(initial: readonly T[]) {
  const [items, setItems] = useState<T[]>([...initial]);
  const update = (id: number, change: Partial<T>) =>
    setItems((list) => list.map((item) => (item.id === id ? { ...item, ...change } : item)));
  return [items, update] as const;
}

export function TodoList({ todos, filter = "all" }: { todos: Todo[]; filter?: Filter }): ReactNode {
  const [items, update] = useList(todos);
  const shown = items.filter((t) => filter === "all" || (filter === "done") === !!t.done);
  return (
    <ul className="todos">
      {shown.map((t) => (
        <li key={t.id} onClick={() => update(t.id, { done: !t.done })}>
          {t.done ? <s>{t.title}</s> : t.title}
        </li>
      ))}
    </ul>
  );
}
