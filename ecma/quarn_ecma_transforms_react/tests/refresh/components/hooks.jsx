import React, { useState, useReducer, useMemo, useCallback, useContext } from "react";
import { useShared } from "./shared.js";
import * as store from "./store.js";

function useLocal(initial) {
  const [value, setValue] = useState(initial);
  return [value, setValue];
}

const Context = React.createContext(0);

function reducer(state, action) {
  return state + action;
}

export default function App(props) {
  const [a, setA] = useState(1);
  const [r, dispatch] = useReducer(reducer, 0);
  const [r2] = useReducer(reducer);
  const [local] = useLocal(5);
  const shared = useShared();
  const fromStore = store.useStore();
  const nested = props.a?.b;
  const ctx = React.useContext(Context);
  const memoised = useMemo(() => a * 2, [a]);
  const cb = useCallback(() => setA(a + 1), [a]);
  if (props.flag) useContext(Context);
  if (props.flag) {
    useState("in a block");
  }
  function Inner() {
    const [i] = useState("inner");
    return <i>{i}</i>;
  }
  const inline = (() => {
    const [x] = useState(0);
    return x;
  });
  return (
    <div>
      {a} {r} {local} {shared} {fromStore} {ctx} {memoised} {String(typeof cb)} {nested}
      <Inner />
    </div>
  );
}

export function WithGlobal() {
  const g = useUndeclared();
  return <p>{g}</p>;
}

export const Expression = () => useState(0)[0];

export function NotHooks() {
  use();
  used();
  use3D();
  usefoo();
  return null;
}

export function Unicode() {
  const [é] = useÉtat();
  return null;
}

const useÉtat = () => useState("é");

export const Many = () => {
  const [a] = useState(1), [b] = useState(2);
  return a + b;
};

export function Outer() {
  const list = [1, 2].map(function (n) {
    const [v] = useState(n);
    return v;
  });
  return list.length;
}

export function LocalHook() {
  const useOwn = () => 1;
  return useOwn();
}
